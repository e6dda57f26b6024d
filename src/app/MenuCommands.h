#pragma once
#include <functional>
#include <unordered_map>

namespace quorvi {

// Everything the context menu and the tray menu can do. Each command runs the
// handler its feature has wired; MainWindow wires every one (a window shell
// built alone, as in the shell's tests, leaves the features' commands
// without a handler, and they do nothing).
enum class MenuCommand {
    Play,
    Pause,
    Stop,
    FullScreen,
    OnTop,
    NotOnTop,
    ProgrammeList,
    GifRecorder,
    ChangeSkin,
    SkinDownload,
    TimedShutdown,
    Report,
    OpenLocalFile,
    Sponsor,
    About,
    ShowMain,
    HideMain,
    SectionHdTv,
    SectionStreamTv,
    SectionFilms,
    SectionVideoSite,
    Exit,
    // Entries added after the designed ones.
    AddChannelList,
};

class MenuCommands {
  public:
    void on(MenuCommand command, std::function<void()> handler) {
        handlers_[command] = std::move(handler);
    }
    bool wired(MenuCommand command) const {
        const auto it = handlers_.find(command);
        return it != handlers_.end() && it->second;
    }
    void run(MenuCommand command) const {
        const auto it = handlers_.find(command);
        if (it != handlers_.end() && it->second) it->second();
    }

  private:
    std::unordered_map<MenuCommand, std::function<void()>> handlers_;
};

}  // namespace quorvi
