/*
 * Checks that once Qt's translations are installed, Qt's own dialogs show Chinese text instead of
 * English. The file-dialog case clicks the save-preset button of a maker window. That click blocks
 * until the modal dialog closes, so a timer polls for the dialog, collects its visible button and
 * label texts, and rejects it. initTestCase installs the translations before any dialog is built,
 * which every later case depends on.
 */
#include "AppFixture.h"
#include "makers/TwoStarMakerWindow.h"
#include "shell/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace qinglan::app;

namespace {

// Texts of the visible buttons and labels of a dialog.
QStringList VisibleTexts(QWidget* dialog)
{
    QStringList texts;
    // Ampersands are stripped because they only mark a keyboard shortcut; a shortcut written as a
    // bracketed letter, like "保存(S)", stays in the text.
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible())
            texts << button->text().remove(QLatin1Char('&'));
    for (auto* label : dialog->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    return texts;
}

} // namespace

// Qt's own dialogs speak the program's language.
class TestQtTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(InstallQtTranslations(*qApp)); }

    void saveSettingsDialogIsChinese()
    {
        AppFixture app;
        TwoStarMakerWindow window(*app.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The dialog is modal: it is read and closed from a timer while the click waits for it.
        QStringList texts;
        QTimer poll;
        int tries = 0;
        // With the timer itself as the context object, the lambda is disconnected along with it;
        // texts is captured by reference so the test body sees what the lambda collected.
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                if (++tries > 200) // 10 s: the dialog never came
                    poll.stop();
                return;
            }
            poll.stop();
            texts = VisibleTexts(dialog);
            // Rejecting closes the modal dialog, which lets the blocked Click return.
            dialog->reject();
        });
        poll.start(50);
        Click(&window, "savePresetButton");
        QVERIFY2(!texts.isEmpty(), "no file dialog opened");

        const QString all = texts.join(QLatin1Char('|'));
        QVERIFY2(texts.contains(QStringLiteral("保存(S)")) || texts.contains(QStringLiteral("保存")), qPrintable(all));
        QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(all));
        QVERIFY2(!texts.contains(QStringLiteral("Cancel")), qPrintable(all));
        // This is searched in the joined string, so the phrase fails the test wherever it shows
        // up.
        QVERIFY2(!all.contains(QStringLiteral("Look in")), qPrintable(all));
    }

    void standardButtonsAreChinese()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("？"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("确定"));
        // These use startsWith, so any suffix after the Chinese word, such as a shortcut marker,
        // still passes.
        QVERIFY(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));
        QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
        QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    }
};

QTEST_MAIN(TestQtTexts)
#include "TestQtTexts.moc"
