#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

// Reading a window as assistive technology reads it, through Qt's accessibility.
namespace accessibletree {

// The interface of `object` as found by walking the children from `root`'s
// window downwards; nullptr when the tree does not reach it.
inline QAccessibleInterface* reach(QAccessibleInterface* root, const QObject* object, int depth = 0) {
  if (root == nullptr || depth > 12) return nullptr;
  if (root->object() == object) return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* found = reach(root->child(i), object, depth + 1)) return found;
  return nullptr;
}

inline QAccessibleInterface* reach(QWidget* window, const QObject* object) {
  return reach(QAccessible::queryAccessibleInterface(window), object);
}

inline QString name(QAccessibleInterface* i) { return i != nullptr ? i->text(QAccessible::Name) : QString(); }

}  // namespace accessibletree
