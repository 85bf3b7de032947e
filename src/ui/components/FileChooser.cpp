/*
 * Wraps a QFileDialog whose options are copied from the QML-facing properties each time open()
 * runs. The setters only store values and emit their change signals, so a change made while the
 * dialog is up takes effect at the next open. open() first creates a ChooserEnvironment, then
 * configures the dialog, records it in m_dialog and shows it through QDialog::open. The dialog's
 * finished signal calls finish(), which reads the selection, schedules the dialog's deletion,
 * clears m_dialog and the environment, and emits accepted() or rejected(). visible is true exactly
 * while m_dialog is non-null.
 */
#include "ui/components/FileChooser.h"

#include "models/TildeExpansion.h"
#include "ui/components/ChooserEnvironment.h"

#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

FileChooser::FileChooser(QObject *parent) : QObject(parent)
{
}

FileChooser::~FileChooser()
{
    // Disconnecting first means no signal the dialog emits while being deleted reaches finish() on
    // this half-destroyed object. Because m_dialog is a QPointer, a dialog already deleted
    // elsewhere reads as null and is skipped.
    if (m_dialog) {
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void FileChooser::setTitle(const QString &title)
{
    // Each setter ignores an unchanged value, so no change signal fires; none of them touches a
    // dialog that is already open.
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void FileChooser::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void FileChooser::setNameFilters(const QStringList &filters)
{
    if (m_nameFilters == filters)
        return;
    m_nameFilters = filters;
    emit nameFiltersChanged();
}

void FileChooser::setDefaultSuffix(const QString &suffix)
{
    if (m_defaultSuffix == suffix)
        return;
    m_defaultSuffix = suffix;
    emit defaultSuffixChanged();
}

void FileChooser::setFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

void FileChooser::setShowHidden(bool show)
{
    if (m_showHidden == show)
        return;
    m_showHidden = show;
    emit showHiddenChanged();
}

void FileChooser::setSelectedFile(const QUrl &file)
{
    if (m_selectedFile == file)
        return;
    m_selectedFile = file;
    emit selectedFileChanged();
}

bool FileChooser::isVisible() const
{
    return m_dialog != nullptr;
}

void FileChooser::open()
{
    // A second call while the dialog is up reuses it instead of making another.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Before the dialog is made: GTK's chooser translates its texts as it is built.
    m_environment = std::make_unique<ChooserEnvironment>();
    // The dialog has no widget parent: it is tied to the QML window through its transient parent,
    // and finish() and the destructor decide when it is deleted.
    auto *dialog = new QFileDialog(nullptr, m_title);
    dialog->setAcceptMode(m_saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts a name that does not exist yet; an open dialog accepts only an
    // existing file.
    dialog->setFileMode(m_saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!m_nameFilters.isEmpty())
        dialog->setNameFilters(m_nameFilters);
    dialog->setDefaultSuffix(m_defaultSuffix);
    // An empty folder leaves the dialog at its own default start directory.
    if (!m_folder.isEmpty())
        dialog->setDirectory(expandTilde(m_folder));
    if (m_saving && m_selectedFile.isLocalFile())
        dialog->selectFile(m_selectedFile.toLocalFile());
    if (m_showHidden) {
        dialog->setFilter(dialog->filter() | QDir::Hidden);
        // Qt's own dialog is made of child widgets; the desktop's chooser keeps the choice in
        // the person's GTK settings instead.
        if (dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            m_environment->showHiddenFiles();
    }
    // When no ancestor is a window or an item in one, the dialog still opens, but without a
    // transient parent.
    if (QWindow *parent = parentWindow()) {
        dialog->winId(); // makes the window handle that carries the transient parent
        dialog->windowHandle()->setTransientParent(parent);
    }
    // The lambda captures the dialog pointer, so finish() reads the selection from the very dialog
    // that closed.
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) { finish(dialog, result); });
    m_dialog = dialog;
    emit visibleChanged();
    dialog->open();
}

QWindow *FileChooser::parentWindow() const
{
    // Walks up the QObject parents. The first QQuickItem that already sits in a window, or the
    // first QWindow, is used; an item not yet in a window is passed over and the walk continues.
    for (QObject *object = parent(); object; object = object->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(object); item && item->window())
            return item->window();
        if (auto *window = qobject_cast<QWindow *>(object))
            return window;
    }
    return nullptr;
}

void FileChooser::finish(QFileDialog *dialog, int result)
{
    // The selection is read before deleteLater, while the dialog is still valid. deleteLater is
    // used rather than delete because this runs inside the dialog's own finished signal.
    const QList<QUrl> chosen = dialog->selectedUrls();
    dialog->deleteLater();
    m_dialog = nullptr;
    // The desktop's chooser has written its settings back as it closed; now they are restored.
    m_environment.reset();
    emit visibleChanged();
    // An accepted dialog with nothing selected is reported as rejected. setSelectedFile runs
    // before accepted(), so handlers of accepted already see the new file and path.
    if (result == QDialog::Accepted && !chosen.isEmpty()) {
        setSelectedFile(chosen.first());
        emit accepted();
    } else {
        emit rejected();
    }
}
