#pragma once
// The picture behind the title of the main form: a stylised world map with a haplotype
// network spread over it, drawn in code at any size.
#include <QImage>
#include <QSize>

QImage MakeTitlePicture(QSize size);
