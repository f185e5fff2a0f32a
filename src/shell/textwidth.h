#pragma once

class QFont;
class QString;

// The width of text in font, as QFontMetrics(font).horizontalAdvance(text) gives it, kept
// once measured: a form measures the same captions and list items each time it opens.
int TextWidth(const QFont &font, const QString &text);
