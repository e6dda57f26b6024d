/*
 * Applies skins as application-wide style sheets through an Apply function, which defaults to
 * QApplication::setStyleSheet. The built-in skin is parsed once from embedded text in the skin
 * file format; SkinH_Attach_Ex loads one from disk. Either way the skin becomes current only when
 * it is applied.
 */
#include "controls/skin/SkinEngine.h"

#include <QApplication>

namespace quorvi {

namespace {

// The built-in look: light panels, blue accents.
const char kDefaultSkin[] = R"(QUORVI-SKIN 1
名称: 默认
作者: QUORVI
---
QGroupBox { background-color: #eef3fa; border: 1px solid #9fb6d6; border-radius: 3px; margin-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; color: #1f4e8c; }
QPushButton { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfefe, stop:1 #d7e4f4);
              border: 1px solid #8aa7cf; border-radius: 3px; color: #16365f; padding: 1px; }
QPushButton:hover { background-color: #e6f0fc; }
QPushButton:pressed { background-color: #c3d6ef; }
QPushButton:flat { background: transparent; border: none; }
QPushButton#分割条 { background-color: #9fb6d6; border: none; border-radius: 0; }
QListWidget, QTreeView { background-color: #ffffff; border: 1px solid #9fb6d6; selection-background-color: #3d7bd6; }
QGroupBox QLineEdit { background: transparent; color: #16365f; border: none; }
QMenu { background-color: #f7faff; border: 1px solid #8aa7cf; }
QMenu::item:selected { background-color: #3d7bd6; color: #ffffff; }
)";

}  // namespace

SkinEngine::SkinEngine(Apply apply) : apply_(std::move(apply)) {
    if (!apply_)
        apply_ = [](const QString& sheet) {
            // The default does nothing when the running application is not a QApplication, since
            // qobject_cast then gives null.
            if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
                app->setStyleSheet(sheet);
        };
}

const SkinFile& SkinEngine::defaultSkin() {
    // Dereferenced unchecked, so the embedded text must stay a valid skin file with its magic line
    // and its "---" line.
    static const SkinFile skin = *SkinFile::parse(QByteArray(kDefaultSkin));
    return skin;
}

int SkinEngine::SkinH_Attach() {
    use(defaultSkin());
    return 1;
}

int SkinEngine::SkinH_Attach_Ex(const QString& path, const QString& password) {
    (void)password;
    const auto skin = SkinFile::load(path);
    // On 0 the current skin and the applied sheet stay as they were.
    if (!skin) return 0;
    use(*skin);
    return 1;
}

void SkinEngine::use(const SkinFile& skin) {
    current_ = skin;
    apply_(skin.styleSheet);
}

}  // namespace quorvi
