#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace quorvi {

// Late-bound use of a control by member name: property get, property put and
// method call with QVariant arguments and result. Member names are matched
// exactly as the control publishes them.
class Dispatch {
  public:
    virtual ~Dispatch() = default;
    virtual QVariant get(const QString& member) = 0;
    virtual void put(const QString& member, const QVariant& value) = 0;
    virtual QVariant call(const QString& member, const QVariantList& args = {}) = 0;
};

using DispatchPtr = std::shared_ptr<Dispatch>;

// Calls through a possibly empty control object: an empty object answers a
// get or call with an invalid QVariant (read as 0, false or empty text) and
// ignores a put, without error.
inline QVariant dispatchGet(const DispatchPtr& d, const QString& member) {
    return d ? d->get(member) : QVariant();
}
inline void dispatchPut(const DispatchPtr& d, const QString& member, const QVariant& value) {
    if (d) d->put(member, value);
}
inline QVariant dispatchCall(const DispatchPtr& d, const QString& member,
                             const QVariantList& args = {}) {
    return d ? d->call(member, args) : QVariant();
}

}  // namespace quorvi
