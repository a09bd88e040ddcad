#pragma once
// The program's images, by the names the screens load them with
// ("btn_new_scan", "close.tiff", "folder_img", "BG.png", "icn_photo_white"...).
// Every image is embedded under ":/images/"; the drawn ones are SVG, so ask for
// an icon and let it render at the size and pixel ratio it is shown at.
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace resources {

// The language of the interface ("de"), set at start-up: images with words
// in them have a drawing per language under ":/images/<language>/".
inline QString& imageLanguage() {
  static QString language;
  return language;
}

// ":/images/<name>", preferring the SVG drawing of a name given with the
// ".tiff" type of older artwork, in the interface's language where one exists.
inline QString imagePath(const QString& name) {
  QString base = name;
  if (base.endsWith(".tiff")) base.chop(5);
  if (!imageLanguage().isEmpty()) {
    const QString local = ":/images/" + imageLanguage() + "/" + base + ".svg";
    if (QFile::exists(local)) return local;
  }
  const QString svg = ":/images/" + base + ".svg";
  if (QFile::exists(svg)) return svg;
  return ":/images/" + name;
}

// Crisp at any size and device pixel ratio.
inline QIcon image(const QString& name) { return QIcon(imagePath(name)); }

// The application icon: the installed theme's, else the embedded drawing.
inline QIcon appIcon() { return QIcon::fromTheme("io.github.quillmere.Twinsweep", image("twinsweep")); }

// Paints the image stretched over r (backgrounds: "BG.png", "bg1.png"...).
inline void paintStretched(QPainter& painter, const QRectF& r, const QString& name) {
  const QString path = imagePath(name);
  if (path.endsWith(".svg")) {
    QSvgRenderer svg(path);
    svg.render(&painter, r);
  } else {
    painter.drawImage(r, QImage(path));
  }
}

}  // namespace resources
