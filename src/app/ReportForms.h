#pragma once

#include <QObject>

// The three report forms, one page each, filled from a person and one result.
class TAudimoRaport : public QObject {
  Q_OBJECT

 public:
  explicit TAudimoRaport(QObject* parent = nullptr);
};

class TVisimoRaport : public QObject {
  Q_OBJECT

 public:
  explicit TVisimoRaport(QObject* parent = nullptr);
};

class TFonimoRaport : public QObject {
  Q_OBJECT

 public:
  explicit TFonimoRaport(QObject* parent = nullptr);
};
