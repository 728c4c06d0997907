#pragma once
// The window-system realisation of the platform layer for the GUI program: message boxes,
// Yes/No boxes, file dialogs and the message pump go through Qt.
#include <QString>
#include <string>

// Replaces the handlers of the platform layer by the Qt ones (clock and sleep stay the real ones).
void InstallQtPlatformHandlers();

// Message texts are single-byte and use a lone CR (or CR LF) as a line break, as the message
// boxes of the original platform did; Qt wants LF.
QString MessageTextForDisplay(const std::string& text);

// "Description|*.ext|Description|*.a;*.b" -> "Description (*.ext);;Description (*.a *.b)".
// A description that already ends in its own pattern list "(*.ext)" is not given a second one.
QString FileFilterForQt(const std::string& filter);

class QFileDialog;
// The file dialogs' detail view: the size, type and date columns as wide as their texts (at
// Qt's default widths "620 KiB" showed as "620...KiB"), the name column taking the rest of a
// dialog wide enough for names of database records.
void FitFileDialogColumns(QFileDialog& dialog);

// Caption of message boxes shown without one of their own: the application title.
QString MessageCaption();
// Caption of Yes/No boxes asked without a caption of their own.
extern const char* const kDefaultQuestionCaption;
