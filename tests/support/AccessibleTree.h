#pragma once

#include <gtest/gtest.h>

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

// A table cell's row headers, for as long as this lives. Qt makes them anew on
// every call and leaves them to the caller (QAccessibleTableCell::rowHeaderCells),
// and only Qt may delete an interface: so they are registered, and deleted by id.
class RowHeaders {
 public:
  explicit RowHeaders(QAccessibleInterface* cell) : cells_(cell->tableCellInterface()->rowHeaderCells()) {
    for (QAccessibleInterface* c : cells_) ids_ << QAccessible::registerAccessibleInterface(c);
  }
  ~RowHeaders() {
    for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }
  RowHeaders(const RowHeaders&) = delete;
  RowHeaders& operator=(const RowHeaders&) = delete;
  const QList<QAccessibleInterface*>& cells() const { return cells_; }

 private:
  QList<QAccessibleInterface*> cells_;
  QList<QAccessible::Id> ids_;
};

// What a screen reader is told of one control of a window, found by its object name.
struct Expected {
  const char* objectName;
  QAccessible::Role role;
  const char* name;
};

// Each control is in the window's tree with its role and name; a button can be pressed.
inline void expectTree(QWidget* window, std::initializer_list<Expected> table) {
  for (const Expected& e : table) {
    SCOPED_TRACE(e.objectName);
    QWidget* widget = window->findChild<QWidget*>(QLatin1String(e.objectName));
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* i = reach(window, widget);
    ASSERT_NE(i, nullptr) << "not in the window's accessibility tree";
    EXPECT_EQ(i->role(), e.role);
    EXPECT_EQ(name(i).toStdString(), e.name);
    if (e.role == QAccessible::Button) {
      ASSERT_NE(i->actionInterface(), nullptr);
      EXPECT_TRUE(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
  }
}

}  // namespace accessibletree
