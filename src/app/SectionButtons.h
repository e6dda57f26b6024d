#pragma once
#include <QObject>
#include <functional>

#include "app/MainUi.h"
#include "catalogue/Section.h"

namespace quorvi {

// The four section buttons switch which category list and programme list of
// the left panel are visible; the video-site button opens its window instead.
class SectionButtons : public QObject {
    Q_OBJECT
  public:
    SectionButtons(const MainUi& ui, std::function<void()> openVideoSite,
                   QObject* parent = nullptr);
    // What a press of the section's button does (also used by the tray menu).
    void press(Section section);

  private:
    MainUi ui_;
    std::function<void()> openVideoSite_;
};

}  // namespace quorvi
