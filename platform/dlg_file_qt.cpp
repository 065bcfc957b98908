// The real file chooser: Qt's own file dialog, modal over its parent.
#include "platform/afxdlgs.h"
#include "platform/app_glue.h"
#include "platform/app_qt.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

// Maps a request onto a QFileDialog, runs it modally and hands back the first selected file. Text
// crosses in the local 8-bit encoding both ways. The path is written only when the result is true.
bool PlatformRunQtFileChooser(const PlatformFileRequest& request, std::string* path)
{
    QFileDialog dialog(PlatformWidgetOf(request.parent));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                           : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the question has to be switched off when the flag
    // is absent.
    if (!(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const PlatformFileFilter& f : request.filters) {
        QStringList patterns;
        for (const std::string& p : f.patterns)
            patterns << QString::fromLocal8Bit(p.c_str());
        // Qt takes the patterns from the trailing parentheses: put ours there.
        QString name = QString::fromLocal8Bit(f.name.c_str()).trimmed();
        // "Maps (*.map)" with patterns *.map and *.txt becomes "Maps (*.map *.txt)". A name that
        // is nothing but parentheses is kept, since cutting it would leave it empty.
        const qsizetype open = name.lastIndexOf('(');
        if (name.endsWith(')') && open > 0)
            name = name.left(open).trimmed();
        filters << name + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
    }
    if (!filters.isEmpty()) {
        // The list must be set before a filter is selected, as the selection is matched against
        // it.
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters[request.filterIndex]);
    }
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromLocal8Bit(request.defaultExtension.c_str()));
    dialog.setDirectory(request.directory.empty() ? QDir::currentPath()
                                                  : QString::fromLocal8Bit(request.directory.c_str()));
    // Comes after setDirectory because the bare name is taken relative to the dialog's directory.
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromLocal8Bit(request.fileName.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().first().toLocal8Bit().toStdString();
    return true;
}
