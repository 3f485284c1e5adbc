// Where the program finds its own files: installed (bin/ beside share/inkvale/, at any prefix)
// or in the build tree, told apart from the running executable's folder alone.
#include "platform/app_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace inkvale::test {
namespace {

// Only a real folder at share/inkvale beside the executable's own folder makes a tree count as
// installed. The two last rows come close to that on purpose: a plain file of that name, and a
// share folder holding another program's data.
TEST(AppFiles, TellsAnInstalledTreeFromTheBuildTree) {
    struct Case {
        const char* name;
        std::function<void(const QDir& root)> prepare; // root holds the executable's folder
        const char* executableDir;                     // below root
        bool installed;
    };
    const Case cases[] = {
        {"installed at a prefix", [](const QDir& root) { root.mkpath("opt/ink vale/share/inkvale"); },
         "opt/ink vale/bin", true},
        {"the build tree", [](const QDir& root) { root.mkpath("build/bin/assets/images"); }, "build/bin",
         false},
        {"a file where the data folder would be",
         [](const QDir& root) {
             // Opening a file for writing creates the file but not its parent folders, so
             // usr/share has to exist first.
             root.mkpath("usr/share");
             QFile(root.filePath("usr/share/inkvale")).open(QIODevice::WriteOnly);
         },
         "usr/bin", false},
        {"another program's data beside it", [](const QDir& root) { root.mkpath("usr/share/other"); },
         "usr/bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each row, so a share/inkvale made for one cannot turn the next into an
        // installed tree.
        QTemporaryDir dir;
        const QDir root(dir.path());
        c.prepare(root);
        const QString exeDir = root.filePath(c.executableDir);
        ASSERT_TRUE(root.mkpath(c.executableDir));

        const AppFiles files = findAppFiles(exeDir);

        EXPECT_EQ(files.installed, c.installed);
        if (c.installed) {
            // The comparison is textual, so the answer must have its ".." folded: "opt/ink
            // vale/bin/../share/inkvale" has to come back as "opt/ink vale/share/inkvale".
            EXPECT_EQ(files.assetDir, QDir::cleanPath(exeDir + "/../share/inkvale"));
            EXPECT_EQ(files.iconName, applicationId()) << "the theme icon's name";
        } else {
            EXPECT_EQ(files.assetDir, exeDir);
            EXPECT_EQ(files.iconName, exeDir + "/assets/images/app_icon.png");
        }
    }
}

// Joining the build-tree icon path to an empty folder would give "/assets/images/app_icon.png", a
// path at the filesystem root; both fields must stay empty instead.
TEST(AppFiles, NamesNoIconWithoutAFolder) {
    const AppFiles files = findAppFiles(QString());
    EXPECT_FALSE(files.installed);
    EXPECT_TRUE(files.assetDir.isEmpty());
    EXPECT_TRUE(files.iconName.isEmpty());
}

} // namespace
} // namespace inkvale::test
