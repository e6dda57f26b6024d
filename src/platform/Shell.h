#pragma once
#include <QString>

namespace quorvi {

class Shell {
  public:
    virtual ~Shell() = default;
    // Opens an address in the user's default browser without waiting for it.
    virtual void openUrl(const QString& address) = 0;
    // Ends every process whose image name is `imageName` and that belongs to
    // the current user; returns how many were asked to end.
    virtual int endProcessesByName(const QString& imageName) = 0;
};

class DesktopShell : public Shell {
  public:
    void openUrl(const QString& address) override;
    int endProcessesByName(const QString& imageName) override;
};

// The image name of a process as /proc shows it (the command's file name),
// or empty when the process is gone or not the current user's.
QString processImageName(long pid);

}  // namespace quorvi
