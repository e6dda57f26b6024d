#pragma once
#include <QString>

namespace quorvi {

// Text values looked up by "KEY\PATH\ValueName", as the Windows registry
// would answer them. Unknown values are empty text.
class Registry {
public:
    virtual ~Registry() = default;
    virtual QString readText(const QString& keyAndValue) const = 0;
};

class EmptyRegistry : public Registry {
public:
    QString readText(const QString&) const override { return {}; }
};

}  // namespace quorvi
