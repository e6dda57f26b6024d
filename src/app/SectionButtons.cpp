/*
 * Connects the four section buttons to press. press either calls the openVideoSite callback or
 * shows one pair of lists, the category list and the programme list of the chosen section, while
 * hiding the other two pairs and 分组框1.
 */
#include "app/SectionButtons.h"

namespace quorvi {

SectionButtons::SectionButtons(const MainUi& ui, std::function<void()> openVideoSite,
                               QObject* parent)
    : QObject(parent), ui_(ui), openVideoSite_(std::move(openVideoSite)) {
    connect(ui_.按钮1, &QPushButton::clicked, this, [this] { press(Section::HdTv); });
    // 按钮3 leads to StreamTv and 按钮2 to Films, not in number order.
    connect(ui_.按钮3, &QPushButton::clicked, this, [this] { press(Section::StreamTv); });
    connect(ui_.按钮2, &QPushButton::clicked, this, [this] { press(Section::Films); });
    connect(ui_.按钮4, &QPushButton::clicked, this, [this] { press(Section::VideoSite); });
}

void SectionButtons::press(Section section) {
    // VideoSite changes no visibility, and with no callback a press does nothing at all.
    if (section == Section::VideoSite) {
        if (openVideoSite_) openVideoSite_();
        return;
    }
    const bool hd = section == Section::HdTv;
    const bool stream = section == Section::StreamTv;
    const bool films = section == Section::Films;
    ui_.高清地区列表框->setVisible(hd);
    ui_.节目列表框->setVisible(hd);
    ui_.流媒体地区列表框->setVisible(stream);
    ui_.节目列表框流媒体->setVisible(stream);
    ui_.电影节目列表框->setVisible(films);
    ui_.节目列表框电影->setVisible(films);
    ui_.分组框1->setVisible(false);
}

}  // namespace quorvi
