
// Drives a channel row's "预约录制" action through a scripted dialog that sets a start one day ahead
// and 45 minutes. It then checks that the scheduler holds one plan with that name, duration and
// start minute, and that its next-start timer is active. It also checks that both menus end with
// "录制计划" and that a film row lacks the action. Finally it checks that the plan survives recreating
// the window, and that the "录制计划" dialog lists and cancels it, leaving no plans and an inactive
// timer.
TEST_F(RecordingWindowTest, AChannelRowSetsARecordingThatIsListedAndCancelled) {
    open();
    const MainUi& ui = window->ui();
    fill(ui.节目列表框流媒体, QStringLiteral("体育直播"), site_->url(QStringLiteral("/live/sport.ts")));
    // Both menus end with "录制计划".
    for (QMenu* menu : {window->shell().menus().contextMenu(), window->shell().menus().trayMenu()})
        EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("录制计划"));

    QMenu* rowMenu = window->library().favourites().menuFor(1, 0);
    QAction* later = nullptr;
    for (QAction* a : rowMenu->actions())
        if (a->text() == QStringLiteral("预约录制")) later = a;
    ASSERT_TRUE(later);
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    // The answer is queued before trigger because the dialog opens inside the trigger call.
    ts.dialogs->answerWindow([&](QDialog& d) {
        auto* edit = d.findChild<QDateTimeEdit*>(QStringLiteral("开始时间"));
        auto* minutes = d.findChild<QSpinBox*>(QStringLiteral("录制时长"));
        ASSERT_TRUE(edit && minutes);
        edit->setDateTime(start);
        minutes->setValue(45);
        d.accept();
    });
    later->trigger();
    // The row menu is owned by the test, so it is deleted once used.
    delete rowMenu;
    EXPECT_EQ(ts.dialogs->windowsRun(), QStringList{QStringLiteral("预约录制")});
    std::vector<RecordingPlan> plans = window->recording().scheduler().plans();
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].name, QStringLiteral("体育直播"));
    EXPECT_EQ(plans[0].seconds, 45 * 60);
    // Compares whole minutes, so a start stored without seconds still matches, e.g. 125 s and 170
    // s both give minute 2.
    EXPECT_EQ(plans[0].start.toSecsSinceEpoch() / 60, start.toSecsSinceEpoch() / 60);
    EXPECT_TRUE(window->recording().scheduler().nextStart().isActive());
    // Films have no "预约录制".
    fill(ui.节目列表框电影, QStringLiteral("电影"), site_->url(QStringLiteral("/media/film/storm.mp4")));
    QMenu* filmMenu = window->library().favourites().menuFor(2, 0);
    for (QAction* a : filmMenu->actions()) EXPECT_NE(a->text(), QStringLiteral("预约录制"));
    delete filmMenu;

    // Kept across a restart, listed in "录制计划" and cancelled there.
    window.reset();
    open();
    ASSERT_EQ(window->recording().scheduler().plans().size(), 1u);
    ts.dialogs->answerWindow([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("计划列表"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("体育直播 (45分钟)")));
        d.findChild<QPushButton*>(QStringLiteral("取消预约"))->click();
        // Cancelling removes the list item at once, while the dialog is still open.
        EXPECT_EQ(list->count(), 0);
        d.accept();
    });
    // The tray menu's last action is "录制计划", as checked above.
    window->shell().menus().trayMenu()->actions().last()->trigger();
    EXPECT_TRUE(window->recording().scheduler().plans().empty());
    EXPECT_FALSE(window->recording().scheduler().nextStart().isActive());
}
