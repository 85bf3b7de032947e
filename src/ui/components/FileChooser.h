#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ChooserEnvironment;
class QFileDialog;
class QWindow;

// An open or save dialog for one file: the desktop's own chooser (the portal's or GTK's, as the
// platform theme provides it), else Qt's own file dialog, which needs nothing but Qt Widgets.
// Qt Quick's dialog is never used: it needs QML modules a stock install lacks and ends the
// process without them. The dialog is modal to the window the chooser is declared in and speaks
// Chinese like the rest of the application.
class FileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool saving READ saving WRITE setSaving NOTIFY savingChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix WRITE setDefaultSuffix NOTIFY defaultSuffixChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY showHiddenChanged)
    Q_PROPERTY(QUrl selectedFile READ selectedFile WRITE setSelectedFile NOTIFY selectedFileChanged)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY selectedFileChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    explicit FileChooser(QObject *parent = nullptr);
    ~FileChooser() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // A save dialog (a file to write) rather than an open dialog (an existing file).
    bool saving() const { return m_saving; }
    void setSaving(bool saving);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);
    // Added to a typed name without one when saving.
    QString defaultSuffix() const { return m_defaultSuffix; }
    void setDefaultSuffix(const QString &suffix);
    // The folder the dialog starts in; "~" stands for the home folder.
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool show);
    // Before a save dialog opens, the suggested file (its folder and name); after an accepted
    // dialog, the chosen file.
    QUrl selectedFile() const { return m_selectedFile; }
    void setSelectedFile(const QUrl &file);
    QString selectedPath() const { return m_selectedFile.toLocalFile(); }
    // Whether the dialog is open.
    bool isVisible() const;

    // Opens the dialog and returns at once; accepted() or rejected() follows when it closes.
    // While it is open, another call only brings it to the front.
    Q_INVOKABLE void open();

signals:
    void titleChanged();
    void savingChanged();
    void nameFiltersChanged();
    void defaultSuffixChanged();
    void folderChanged();
    void showHiddenChanged();
    void selectedFileChanged();
    void visibleChanged();
    void accepted();
    void rejected();

private:
    QWindow *parentWindow() const;
    void finish(QFileDialog *dialog, int result);

    QString m_title;
    bool m_saving = false;
    QStringList m_nameFilters;
    QString m_defaultSuffix;
    QString m_folder;
    bool m_showHidden = false;
    QUrl m_selectedFile;
    QPointer<QFileDialog> m_dialog;
    std::unique_ptr<ChooserEnvironment> m_environment;
};
