#pragma once
// Shared set-up of the hosting tests: a temporary `controls` folder holding
// the recording component's modules that a test asks for, a registry that
// loaded them for real, and a parent window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ComponentRegistry.h"
#include "controls/Dispatch.h"
#include "support/BuildPaths.h"

namespace quorvi::test {

// File name of a recording module variant built for the tests
// ("flash", "qvod", "badabi", "noentry").
inline QString recordingModulePath(const QString& variant) {
    return buildDir() + QStringLiteral("/test_modules/hosting/librecording_") + variant +
           QStringLiteral(".so");
}

class ControlsFolder {
  public:
    ControlsFolder() { QDir(dir_.path()).mkpath(QStringLiteral("controls")); }
    QString path() const { return dir_.path() + QStringLiteral("/controls"); }
    // Installs a module variant under its own file name; true on success.
    bool install(const QString& variant) {
        const QString from = recordingModulePath(variant);
        return QFile::copy(from, path() + u'/' + QFileInfo(from).fileName());
    }
    bool writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(path() + u'/' + name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

  private:
    QTemporaryDir dir_;
};

// The recorded invocations of a recording component, oldest first.
inline QStringList recorded(const DispatchPtr& control) {
    return control ? control->get(QStringLiteral("__log")).toStringList() : QStringList();
}
inline void clearRecord(const DispatchPtr& control) {
    if (control) control->call(QStringLiteral("__clear"), {});
}
inline void answer(const DispatchPtr& control, const QVariantMap& answers) {
    if (control) control->put(QStringLiteral("__answers"), answers);
}
inline int instanceOf(const DispatchPtr& control) {
    return control ? control->get(QStringLiteral("__instance")).toInt() : 0;
}

// One accessor of a control wrapper and the invocation the recording control
// must see for it: "get Name", "put Name type:value", "call Name type:value,...".
template <typename Wrapper>
struct MemberCase {
    const char* invocation;
    std::function<void(Wrapper&)> use;
};

// Uses every accessor of the table on `wrapper`; each must reach `control` as
// exactly its own invocation.
template <typename Wrapper>
void expectEachInvocation(Wrapper& wrapper, const DispatchPtr& control,
                          const std::vector<MemberCase<Wrapper>>& table) {
    for (const MemberCase<Wrapper>& c : table) {
        clearRecord(control);
        c.use(wrapper);
        EXPECT_EQ(recorded(control), QStringList{QString::fromUtf8(c.invocation)}) << c.invocation;
    }
}

// A registry with the given recording modules installed in a controls folder.
class HostingTest : public ::testing::Test {
  protected:
    void installAndLoad(std::initializer_list<const char*> variants) {
        for (const char* v : variants) ASSERT_TRUE(folder.install(QString::fromLatin1(v))) << v;
        registry->loadModules(folder.path());
    }

    ControlsFolder folder;
    std::shared_ptr<ComponentRegistry> registry = std::make_shared<ComponentRegistry>();
    QWidget parent;
};

}  // namespace quorvi::test
