// What the host library's own dialogs (the common colour and font dialogs)
// share: their texts in Japanese, as the platform's dialogs show them, and
// the test hook that saves the image of the next one.
#include "platform/window/WindowInternal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <string>

namespace vel {
namespace win {

namespace {
std::string g_capturePath;
} // namespace

void LoadHostTranslations()
{
    static bool s_loaded = false;
    if (s_loaded || !QCoreApplication::instance())
        return;
    s_loaded = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void PrepareHostDialog(QDialog* dialog)
{
    if (g_capturePath.empty())
        return;
    std::string path;
    path.swap(g_capturePath);
    QPointer<QDialog> guard(dialog);
    // Once it has been laid out and painted.
    QTimer::singleShot(500, dialog, [guard, path] {
        if (!guard)
            return;
        guard->grab().save(QString::fromLocal8Bit(path.c_str()), "PNG");
        guard->reject();
    });
}

} // namespace win

void CaptureNextHostDialogForTest(const char* pngPath) { win::g_capturePath = pngPath ? pngPath : ""; }

} // namespace vel
