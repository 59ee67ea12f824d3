#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "PanelButton.h"
#include "ScreenFit.h"
#include "TFDataBase.h"

namespace {
// How many pixels the grids can give up and still show their titles and a
// few rows and columns: the person grid down to the search fields beside
// it, the result grids to three rows; each result grid, and with it its
// group and buttons, as much as leaves room for its caption.
constexpr int kPersonGridGives = 70;
constexpr int kResultGridGives = 68;
constexpr int kResultGroupNarrows = 44;

void moveBy(QWidget* w, int left, int up) { w->move(w->x() - left, w->y() - up); }
void shrink(QWidget* w, int narrower, int shorter) { w->resize(w->width() - narrower, w->height() - shorter); }
}  // namespace

void TFDataBase::fitToScreen() {
  const qreal grown = screenfit::growWithFont(Design);
  const QSize designed = Design->size();
  const QSize room = screenfit::fittedSize(this, designed);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int maxHigh = static_cast<int>((kPersonGridGives + kResultGridGives) * grown);
  const int maxWide = 3 * static_cast<int>(kResultGroupNarrows * grown);
  int overHigh = designed.height() - room.height();
  int overWide = designed.width() - room.width();
  // What giving leaves over scrolls, and its scroll bar takes room across.
  if (overWide > maxWide) overHigh += bar;
  if (overHigh > maxHigh) overWide += bar;
  if (overHigh > 0 || overWide > 0) {
    const int person = std::clamp(overHigh, 0, static_cast<int>(kPersonGridGives * grown));
    const int result = std::clamp(overHigh - person, 0, static_cast<int>(kResultGridGives * grown));
    const int narrower = std::clamp((overWide + 2) / 3, 0, static_cast<int>(kResultGroupNarrows * grown));
    giveUpGridRoom(person, result, narrower);
  }
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  const QSize bars(overHigh > maxHigh ? bar : 0, overWide > maxWide ? bar : 0);
  frame->addWidget(screenfit::host(this, Design, Design->size() + bars, overHigh > 0 || overWide > 0));
}

void TFDataBase::giveUpGridRoom(int personRows, int resultRows, int groupNarrower) {
  const int narrower = 3 * groupNarrower;
  shrink(PersonGrp, narrower, personRows);
  shrink(PersonGrid, narrower, personRows);
  moveBy(DeletePersonBtn, 0, personRows);
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, PESELEdit, ImieLabel, ImieEdit, NazwiskoLabel, NazwiskoEdit,
                                                    SearchBtn, ClearBtn})
    moveBy(w, narrower, 0);
  for (int i = 0; i < 3; ++i) {
    const SystemControls& c = systems_[i];
    moveBy(c.group, i * groupNarrower, personRows);
    shrink(c.group, groupNarrower, resultRows);
    shrink(c.showBtn, groupNarrower, 0);
    shrink(c.grid, groupNarrower, resultRows);
    shrink(c.deleteBtn, groupNarrower, 0);
    moveBy(c.deleteBtn, 0, resultRows);
  }
  moveBy(Panel1, 0, personRows + resultRows);
  shrink(Panel1, narrower, 0);
  moveBy(CloseBtn, narrower, 0);
  shrink(StatusLabel, narrower, 0);
  Design->setFixedSize(Design->width() - narrower, Design->height() - personRows - resultRows);
}
