/*
 * Builds the window's two pop-up menus from tables of text and MenuCommand pairs, where an entry
 * with no text becomes a separator. Each action's triggered signal runs its command on the shared
 * MenuCommands, and the tray's section entries also run ShowMain. The constructor builds both
 * menus, watches right presses on the two video-area widgets, and connects the tray's activation.
 * The context menu keeps pointers to its two always-on-top actions, which start with "取消置顶"
 * checked.
 */
#include "app/MainMenus.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include "platform/Tray.h"

namespace quorvi {

namespace {

// One menu entry; addItems reads the command only when the text is set.
struct Item {
    const char* text;  // nullptr: a separator
    MenuCommand command;
};
constexpr Item kSeparator{nullptr, MenuCommand::Play};

// Entries of later features, after the designed entries of both menus.
constexpr std::initializer_list<Item> kAddedItems = {
    kSeparator,
    {"添加频道列表…", MenuCommand::AddChannelList},
};

// Appends entries in table order. Each action is connected with the menu as context, so the
// connection goes away with the menu; `commands` is captured by reference and must outlive it.
void addItems(QMenu* menu, std::initializer_list<Item> items, MenuCommands& commands) {
    for (const Item& item : items) {
        if (!item.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        // Copied so that the lambda holds the command by value, not a reference into the table.
        const MenuCommand command = item.command;
        QObject::connect(action, &QAction::triggered, menu,
                         [&commands, command] { commands.run(command); });
    }
}

// Returns the first action whose text equals `text`, or nullptr when none does; the match is on
// the whole shown text.
QAction* findItem(QMenu* menu, const char* text) {
    for (QAction* a : menu->actions())
        if (a->text() == QString::fromUtf8(text)) return a;
    return nullptr;
}

}  // namespace

// The menus are built here, so `commands` must already be usable; a null `tray` only leaves the
// tray menu without its pop-up trigger.
MainMenus::MainMenus(const MainUi& ui, MenuCommands& commands, Tray* tray, QObject* parent)
    : QObject(parent), ui_(ui), commands_(commands) {
    context_ = buildContextMenu();
    tray_ = buildTrayMenu();
    ui_.遮掩标签->installEventFilter(this);
    ui_.画板2->installEventFilter(this);
    // Every activation of the tray icon, whatever its reason, opens the tray menu at the cursor.
    if (tray) connect(tray, &Tray::activated, this, &MainMenus::popUpTrayMenu);
}

// The menus are children of the window; if the window has already destroyed them, the QPointers
// read null and these deletes do nothing.
MainMenus::~MainMenus() {
    delete context_;
    delete tray_;
}

QMenu* MainMenus::buildContextMenu() {
    auto* menu = new QMenu(ui_.window);
    menu->setObjectName(QStringLiteral("右键菜单"));
    addItems(menu,
             {
                 {"播放", MenuCommand::Play},
                 {"暂停", MenuCommand::Pause},
                 {"停止", MenuCommand::Stop},
                 kSeparator,
                 {"全屏(是/否)", MenuCommand::FullScreen},
                 {"窗口置顶", MenuCommand::OnTop},
                 {"取消置顶", MenuCommand::NotOnTop},
                 kSeparator,
                 {"节目列表", MenuCommand::ProgrammeList},
                 {"GIF图片录制", MenuCommand::GifRecorder},
                 kSeparator,
                 {"更换皮肤", MenuCommand::ChangeSkin},
                 {"皮肤下载", MenuCommand::SkinDownload},
                 {"定时关机", MenuCommand::TimedShutdown},
                 kSeparator,
                 {"节目报错", MenuCommand::Report},
                 {"打开本地文件", MenuCommand::OpenLocalFile},
                 {"给予赞助", MenuCommand::Sponsor},
                 {"关于我们", MenuCommand::About},
             },
             commands_);
    // The added entries always come after the designed ones, so the designed order stays as listed
    // above.
    addItems(menu, kAddedItems, commands_);
    onTop_ = findItem(menu, "窗口置顶");
    notOnTop_ = findItem(menu, "取消置顶");
    // The two items are checkable but not exclusive here; nothing in this class keeps their checks
    // opposite after this initial state.
    onTop_->setCheckable(true);
    notOnTop_->setCheckable(true);
    onTop_->setChecked(false);
    notOnTop_->setChecked(true);
    return menu;
}

QMenu* MainMenus::buildTrayMenu() {
    auto* menu = new QMenu(ui_.window);
    menu->setObjectName(QStringLiteral("托盘菜单"));
    addItems(menu,
             {
                 {"显示主页面", MenuCommand::ShowMain},
                 {"隐藏主页面", MenuCommand::HideMain},
                 kSeparator,
             },
             commands_);
    // The section entries press the section's button, then show MainWindow.
    QMenu* sections = menu->addMenu(QStringLiteral("节目列表"));
    // Kept apart from addItems because each of these actions runs two commands in turn: first the
    // section's command, then ShowMain.
    const struct {
        const char* text;
        MenuCommand command;
    } entries[] = {
        {"高清网络电视", MenuCommand::SectionHdTv},
        {"流媒体电视", MenuCommand::SectionStreamTv},
        {"在线电影点播", MenuCommand::SectionFilms},
        {"优酷视频播放", MenuCommand::SectionVideoSite},
    };
    for (const auto& entry : entries) {
        QAction* action = sections->addAction(QString::fromUtf8(entry.text));
        const MenuCommand command = entry.command;
        connect(action, &QAction::triggered, menu, [this, command] {
            commands_.run(command);
            commands_.run(MenuCommand::ShowMain);
        });
    }
    addItems(menu,
             {
                 {"GIF图片录制", MenuCommand::GifRecorder},
                 {"更换皮肤", MenuCommand::ChangeSkin},
                 {"皮肤下载", MenuCommand::SkinDownload},
                 {"定时关机", MenuCommand::TimedShutdown},
                 kSeparator,
                 {"节目报错", MenuCommand::Report},
                 {"打开本地文件", MenuCommand::OpenLocalFile},
                 {"给予赞助", MenuCommand::Sponsor},
                 {"关于我们", MenuCommand::About},
                 kSeparator,
                 {"退出", MenuCommand::Exit},
             },
             commands_);
    addItems(menu, kAddedItems, commands_);
    return menu;
}

void MainMenus::popUpContextMenu() {
    // Does nothing once the menu has been destroyed.
    if (context_) context_->popup(QCursor::pos());
}

void MainMenus::popUpTrayMenu() {
    if (tray_) tray_->popup(QCursor::pos());
}

bool MainMenus::eventFilter(QObject* watched, QEvent* event) {
    // Only a right-button press on one of the two watched widgets opens the menu; a release, a
    // double-click or any other button passes on.
    if ((watched == ui_.遮掩标签 || watched == ui_.画板2) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        popUpContextMenu();
        // Returning true consumes the press, so the watched widget never receives it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
