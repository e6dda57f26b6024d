#pragma once
#include <QString>

class QWidget;

namespace quorvi {

class CommonDialog;
class SkinEngine;

// "更换皮肤": the user picks a skin file in MainWindow's shared file dialog
// `通用对话框1`, then the engine is given the skin folder and the dialog's
// file name, in that order.
class SkinChooser {
  public:
    // The filter this sets stays in force for the shared dialog.
    static constexpr const char* kFilter = "*.she|*.*";

    SkinChooser(QWidget* window, CommonDialog& dialog, SkinEngine& engine)
        : window_(window), dialog_(dialog), engine_(engine) {}

    // The skin folder "皮肤" of the current directory.
    static QString skinFolder();

    void changeSkin();

  private:
    QWidget* window_;
    CommonDialog& dialog_;
    SkinEngine& engine_;
};

}  // namespace quorvi
