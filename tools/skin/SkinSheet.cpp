/*
 * Paints the layout's orders into one QImage in list order, so later orders cover earlier ones.
 */
#include "tools/skin/SkinSheet.h"

#include "tools/skin/SkinPaint.h"
#include "tools/skin/SkinSheetLayout.h"

#include <QPainter>

#include <map>

namespace skin {

QImage ContactSheet(const std::function<QImage(const SkinImage&)>& image)
{
    const SheetLayout layout = LayoutContactSheet();
    QImage sheet(layout.width, layout.height, QImage::Format_RGB32);
    sheet.fill(Rgb(layout.ground));
    // Keyed by row address, since two rows share id 128; fetching each picture once up front lets
    // many blits reuse it.
    std::map<const SkinImage*, QImage> images;
    for (const SkinImage& s : kImages) images[&s] = image(s);
    QPainter p(&sheet);
    const QFont heading = Font(Face::Sans, 14), label = Font(Face::Sans, 10);
    for (const SheetOp& op : layout.ops) {
        const QRect dst(op.dst.x, op.dst.y, op.dst.w, op.dst.h);
        switch (op.kind) {
        case SheetOp::Kind::Fill: p.fillRect(dst, Rgb(op.rgb)); break;
        case SheetOp::Kind::Blit:
            p.drawImage(dst, images[op.image], QRect(op.src.x, op.src.y, op.src.w, op.src.h));
            break;
        case SheetOp::Kind::Text:
            TextAt(p, op.dst.x, op.dst.y, QString::fromStdString(op.text), op.heading ? heading : label, Rgb(op.rgb));
            break;
        }
    }
    // Locals are destroyed after the return value is formed, so the painter is ended here to let
    // go of the sheet first.
    p.end();
    return sheet;
}

}  // namespace skin
