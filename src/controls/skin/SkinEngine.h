#pragma once
#include <QString>
#include <functional>

#include "controls/skin/SkinFile.h"

namespace quorvi {

// The program's skin engine: a skin is a Qt style sheet applied to the whole
// application. `SkinH_Attach` attaches the built-in default skin;
// `SkinH_Attach_Ex` loads a skin file. Both answer 1 when a skin was applied
// and 0 when nothing changed (a folder, an empty path, a file that is not a
// skin).
class SkinEngine {
  public:
    using Apply = std::function<void(const QString& styleSheet)>;

    // `apply` sets the style sheet (the application's, by default).
    explicit SkinEngine(Apply apply = {});
    virtual ~SkinEngine() = default;

    static const SkinFile& defaultSkin();

    virtual int SkinH_Attach();
    // `password` is accepted for skins that would need one; QUORVI skins do not.
    virtual int SkinH_Attach_Ex(const QString& path, const QString& password);

    // The skin in use (empty name before any attach).
    const SkinFile& current() const { return current_; }

  private:
    void use(const SkinFile& skin);

    Apply apply_;
    SkinFile current_;
};

}  // namespace quorvi
