#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "DataGrid.h"
#include "PanelButton.h"
#include "ScreenFit.h"
#include "TFDataBase.h"

namespace {
// How many pixels each grid can give up and still show its titles and a few
// rows: the person grid down to the search fields beside it, the result
// grids to three rows.
constexpr int kPersonGridGives = 70;
constexpr int kResultGridGives = 68;

void moveUp(QWidget* w, int by) { w->move(w->x(), w->y() - by); }
void shorten(QWidget* w, int by) { w->resize(w->width(), w->height() - by); }
}  // namespace

void TFDataBase::fitToScreen() {
  const qreal grown = screenfit::growWithFont(Design);
  const QSize designed = Design->size();
  const QSize room = screenfit::fittedSize(this, designed);
  // Too narrow as well: the scroll bar along the foot takes its height.
  const int bar = room.width() < designed.width() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
  const int over = designed.height() + bar - room.height();
  if (over > 0) {
    const int person = std::min(over, static_cast<int>(kPersonGridGives * grown));
    shortenGrids(person, std::clamp(over - person, 0, static_cast<int>(kResultGridGives * grown)));
  }
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(screenfit::host(this, Design, Design->size() + QSize(0, bar), over > 0));
}

void TFDataBase::shortenGrids(int personRows, int resultRows) {
  shorten(PersonGrp, personRows);
  shorten(PersonGrid, personRows);
  moveUp(DeletePersonBtn, personRows);
  for (const SystemControls& c : systems_) {
    moveUp(c.group, personRows);
    shorten(c.group, resultRows);
    shorten(c.grid, resultRows);
    moveUp(c.deleteBtn, resultRows);
  }
  moveUp(Panel1, personRows + resultRows);
  Design->setFixedSize(Design->width(), Design->height() - personRows - resultRows);
}
