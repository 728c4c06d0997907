#include <cctype>
#include <string>

#include "diagram/DiagramExport.h"

bool DiagramPictureFormatFor(const std::string& fileName, DiagramPictureFormat& format)
{
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png")
        format = DiagramPictureFormat::Png;
    else if (ext == "bmp")
        format = DiagramPictureFormat::Bmp;
    else if (ext == "pdf")
        format = DiagramPictureFormat::Pdf;
    else if (ext == "svg")
        format = DiagramPictureFormat::Svg;
    else
        return false;
    return true;
}
