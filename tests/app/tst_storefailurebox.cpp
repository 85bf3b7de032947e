/*
 * Builds the store-failure message box through makeStoreFailureBox and checks its text, critical
 * icon, and single button labelled "确定", which serves as both the default and the escape button.
 */
#include "app/StoreFailureBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// The dialog shown when the store cannot be opened speaks Chinese like every other text.
class TestStoreFailureBox : public QObject {
    Q_OBJECT

private slots:
    void oneChineseButtonAnswersReturnAndEscape()
    {
        auto box = makeStoreFailureBox(QStringLiteral("无法打开本地数据库：数据库文件已损坏"));
        QCOMPARE(box->text(), QStringLiteral("无法打开本地数据库：数据库文件已损坏"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        const QList<QAbstractButton *> buttons = box->buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("确定"));
        // defaultButton() returns a QPushButton pointer; the cast gives QCOMPARE two pointers of
        // the same type.
        QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), buttons.first());
        QCOMPARE(box->escapeButton(), buttons.first());
    }
};

// Widgets require a full QApplication, so this uses QTEST_MAIN rather than the GUI-less variant.
QTEST_MAIN(TestStoreFailureBox)
#include "tst_storefailurebox.moc"
