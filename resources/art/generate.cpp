// Writes the program's artwork into resources/images/ as SVG, with every word
// turned into outlines so the images look the same whatever fonts a machine
// has. Build and run from the project folder:
//   g++ -std=c++20 -fPIC resources/art/generate.cpp -o /tmp/twinsweep-art \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/twinsweep-art resources/images
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>
#include <QString>
#include <QTextStream>
#include <cstdio>

namespace {

// Set once by main from the first argument; write() and background() put it before each name, so
// it must be filled before either runs.
QString dir;

// Shortest form of a coordinate with at most two decimals. The fixed format always leaves a
// decimal point, so only fraction zeros are stripped: 12.50 gives "12.5", 80.00 gives "80" and
// 100.00 gives "100", not "1".
QString num(double v) { return QString::number(v, 'f', 2).remove(QRegularExpression("\\.?0+$")); }

// Turns a painter path into the text of an SVG d attribute, in absolute commands. A new subpath
// first closes the one before it, and the last is closed after the loop; an empty path gives an
// empty string.
QString pathData(const QPainterPath& path) {
  QString d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const auto e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        if (i) d += "Z";
        d += "M" + num(e.x) + " " + num(e.y);
        break;
      case QPainterPath::LineToElement:
        d += "L" + num(e.x) + " " + num(e.y);
        break;
      case QPainterPath::CurveToElement: {
        // Qt stores a cubic curve as three elements: this one holds the first control point, the
        // next two the second control point and the end. SVG wants all three in one C command, so
        // the loop then steps past both.
        const auto c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
        d += "C" + num(e.x) + " " + num(e.y) + " " + num(c2.x) + " " + num(c2.y) + " " + num(end.x) + " " +
             num(end.y);
        i += 2;
        break;
      }
      default:
        break;
    }
  }
  if (!d.isEmpty()) d += "Z";
  return d;
}

// The size here and the 0.25 scale in word() belong together: 12 px is laid out at 48 and brought
// back to 12. Change one and the other must follow.
QFont wordFont(double px, bool condensed) {
  QFont f(condensed ? "DejaVu Sans Condensed" : "DejaVu Sans");
  f.setPixelSize(qRound(px * 4));  // drawn 4x and scaled down for smooth outlines
  f.setBold(true);
  if (condensed) f.setStretch(QFont::Condensed);
  return f;
}

// Outline of a word whose left edge is x and whose visual centre line is cy.
QPainterPath word(const QString& text, double px, double x, double cy, bool condensed, double* width = nullptr) {
  QPainterPath p;
  p.addText(0, 0, wordFont(px, condensed), text);
  QTransform t;
  t.scale(0.25, 0.25);
  p = t.map(p);
  // The box is taken after scaling and covers the drawn outline, not the text advance, so x is
  // where the ink starts and the reported width is the ink's.
  const QRectF b = p.boundingRect();
  // Centre on the cap height so words with and without descenders align.
  QFontMetricsF fm(wordFont(px, condensed));
  const double capH = fm.capHeight() * 0.25;
  // addText put the baseline at 0, so moving down by half the cap height centres the capitals on
  // cy: with a cap height of 9 and cy 14, the baseline lands at 18.5 and the capitals reach up to
  // 9.5.
  p.translate(x - b.left(), cy + capH / 2);
  if (width) *width = b.width();
  return p;
}

// Measures by building the real outline at the origin, so the layout in button() works with the
// width that word() will draw.
double wordWidth(const QString& text, double px, bool condensed) {
  double w = 0;
  word(text, px, 0, 0, condensed, &w);
  return w;
}

// Replaces an existing file. One that can't be opened ends the whole program with status 1, so no
// later artwork is written; a missing subfolder counts as such a failure, since QFile creates
// none.
void write(const QString& name, const QString& svg) {
  QFile f(dir + "/" + name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    std::exit(1);
  }
  f.write(svg.toUtf8());
}

// Each marker stands twice and arg fills both, so the viewBox equals the nominal size and bodies
// are drawn in plain pixel units. The caller must append the closing svg tag.
QString svgOpen(double w, double h) {
  return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
      .arg(num(w), num(h));
}

// SVG colours: the two ends of the face's gradient, its outline, and the ink shared by words and
// glyph. The constants below fill them by position, so the field order matters.
struct ButtonStyle {
  QString top, bottom, border, ink;
};
const ButtonStyle kPrimary{"#4da3e8", "#2e7fcc", "#2870b6", "#ffffff"};
const ButtonStyle kDanger{"#f07266", "#d9473b", "#c13a2f", "#ffffff"};
const ButtonStyle kNeutral{"#ffffff", "#eef1f4", "#bfc6ce", "#27313b"};

// A toolbar button face: rounded, soft vertical gradient, its words and an
// optional glyph (SVG path in a 12 x 12 box) before or after them.
void button(const QString& name, double w, double h, const ButtonStyle& s, const QString& text,
            const QString& glyph = {}, bool glyphAfter = false) {
  const double px = 12;
  // Both are zero without a glyph, which lets the sums below centre the words alone with no
  // separate case.
  const double glyphW = glyph.isEmpty() ? 0 : 12, gap = glyph.isEmpty() ? 0 : 5;
  bool condensed = false;
  double tw = wordWidth(text, px, false);
  // Keeps 7 px free at each side. A button 80 wide with a glyph has 80 - 14 - 17 = 49 px for its
  // words; wider ones switch to the condensed font, and the width is measured again for centring.
  if (tw + glyphW + gap > w - 14) {
    condensed = true;
    tw = wordWidth(text, px, true);
  }
  const double total = tw + glyphW + gap;
  // Words, gap and glyph are centred as one block. With w 80 and words 33 wide, total is 50 and x0
  // is 15; a glyph placed after the words then starts at 15 + 33 + 5 = 53.
  const double x0 = (w - total) / 2;
  const double textX = glyphAfter ? x0 : x0 + glyphW + gap;
  const double glyphX = glyphAfter ? x0 + tw + gap : x0;
  const QPainterPath words = word(text, px, textX, h / 2, condensed);
  QString svg = svgOpen(w, h);
  svg += "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
         "<stop offset=\"0\" stop-color=\"" + s.top + "\"/><stop offset=\"1\" stop-color=\"" + s.bottom +
         "\"/></linearGradient></defs>\n";
  // The half-pixel inset lets the 1 px outline cover whole pixels and stay inside the image: at
  // width 80 the rectangle runs from 0.5 to 79.5.
  svg += QString("<rect x=\"0.5\" y=\"0.5\" width=\"%1\" height=\"%2\" rx=\"6\" fill=\"url(#g)\" stroke=\"%3\"/>\n")
             .arg(num(w - 1), num(h - 1), s.border);
  // A faint top highlight gives the face some depth.
  svg += QString("<path d=\"M6.5 1.5H%1\" stroke=\"#ffffff\" stroke-opacity=\"0.35\"/>\n").arg(num(w - 6.5));
  svg += "<path fill=\"" + s.ink + "\" d=\"" + pathData(words) + "\"/>\n";
  // The group carries stroke, colour and line ends, so a glyph is bare path elements. Moving it to
  // h / 2 - 6 centres its 12 px box: 8 px down in a button 28 high.
  if (!glyph.isEmpty())
    svg += QString("<g transform=\"translate(%1 %2)\" fill=\"none\" stroke=\"%3\" stroke-width=\"1.8\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\">%4</g>\n")
               .arg(num(glyphX), num(h / 2 - 6), s.ink, glyph);
  svg += "</svg>\n";
  write(name, svg);
}

// Kind icons, 20 x 20, drawn with 1.6 strokes; the white variants sit on the
// selected row's blue.
void kindIcon(const QString& name, const QString& body) {
  // One body gives two files that differ only in ink, such as icn_all.svg and icn_all_white.svg.
  // The body must therefore leave its colour to the group.
  for (const auto& [suffix, ink] : {std::pair<QString, QString>{"", "#56606b"}, {"_white", "#ffffff"}}) {
    QString svg = svgOpen(20, 20);
    svg += "<g fill=\"none\" stroke=\"" + ink +
           "\" stroke-width=\"1.6\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + body + "</g>\n</svg>\n";
    write(name + suffix + ".svg", svg);
  }
}

// Unlike kindIcon(), expects the file name with its extension and a body that brings its own
// colours.
void templateIcon(const QString& name, double size, const QString& body) {
  QString svg = svgOpen(size, size);
  svg += body + "\n</svg>\n";
  write(name, svg);
}

// Row and status-area backgrounds are stretched over their views: small
// vertical gradients as PNG.
void background(const QString& name, int h, const QColor& top, const QColor& bottom) {
  // The colour changes only from top to bottom, so 8 columns are enough for any stretched width. A
  // new QImage starts with undefined pixels; the fill covers them all.
  QImage img(8, h, QImage::Format_ARGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(img.rect(), g);
  // Painting must be finished before the image is saved; the file format follows from the name's
  // extension.
  p.end();
  img.save(dir + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and text outlines need a running QGuiApplication, so it comes before any drawing.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  dir = QString::fromLocal8Bit(argv[1]);

  // The output folder has to exist by now: neither saving an image nor write() creates it.
  background("BG.png", 50, QColor("#ffffff"), QColor("#f2f4f7"));
  background("bg1.png", 44, QColor("#4c9fe4"), QColor("#2f7ccb"));
  // Equal colours at both ends make a flat fill.
  background("alternetWhite.png", 44, QColor("#f6f8fa"), QColor("#f6f8fa"));
  background("whiteBg.png", 44, QColor("#ffffff"), QColor("#ffffff"));

  // Toolbar buttons, in English and, under de/, with the German words the
  // German interface shows.
  const QString next = "<path d=\"M4 2l5 4-5 4\"/>";
  const QString trash = "<path d=\"M1.5 3h9M4.5 3V1.5h3V3M2.8 3l.6 7.5h5.2L9.2 3\"/>";
  const QString again = "<path d=\"M10.2 4.2A4.6 4.6 0 1 0 10.6 7.5\"/><path d=\"M10.6 1.2v3.3H7.3\"/>";
  button("btn_next_step_enable.svg", 80, 28, kPrimary, "Next", next, true);
  button("btn_start_again.svg", 80, 28, kNeutral, "Start Again");
  button("btn_move_to_trash.svg", 120, 28, kDanger, "Move to Trash", trash);
  button("btn_new_scan.svg", 84, 28, kNeutral, "New Scan", again);
  // Must come before the first de/ button. The names below repeat the English ones because
  // imagePath() looks for the same name in the language's folder first and falls back to the plain
  // one.
  QDir(dir).mkpath("de");
  button("de/btn_next_step_enable.svg", 80, 28, kPrimary, "Weiter", next, true);
  button("de/btn_start_again.svg", 80, 28, kNeutral, "Neu beginnen");
  // The German buttons keep the English sizes, so longer words rely on the condensed font: here
  // 120 - 14 - 17 leaves 89 px.
  button("de/btn_move_to_trash.svg", 120, 28, kDanger, "In den Papierkorb", trash);
  button("de/btn_new_scan.svg", 84, 28, kNeutral, "Neue Suche", again);

  // The empty folder list: an open folder over a dashed drop area.
  write("folder_img.svg", svgOpen(192, 192) + R"SVG(<defs>
<linearGradient id="back" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#7fbef0"/><stop offset="1" stop-color="#4f9be0"/></linearGradient>
<linearGradient id="front" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#a9d5f7"/><stop offset="1" stop-color="#6fb1ea"/></linearGradient>
</defs>
<rect x="10" y="10" width="172" height="172" rx="28" fill="#f3f7fb" stroke="#b9cde0" stroke-width="2.5" stroke-dasharray="9 7"/>
<path d="M44 62a8 8 0 0 1 8-8h26l10 11h52a8 8 0 0 1 8 8v62a8 8 0 0 1-8 8H52a8 8 0 0 1-8-8z" fill="url(#back)"/>
<rect x="56" y="72" width="80" height="52" rx="4" fill="#ffffff" opacity="0.9"/>
<path d="M40 88a7 7 0 0 1 7-7h98a7 7 0 0 1 7 7l-6 45a8 8 0 0 1-8 7H54a8 8 0 0 1-8-7z" fill="url(#front)"/>
<path d="M96 95v28M84 111l12 12 12-12" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>
)SVG" + "</svg>\n");

  // Row remove button: a soft grey disc with a cross.
  templateIcon("close.svg", 16,
               "<circle cx=\"8\" cy=\"8\" r=\"7.5\" fill=\"#c9ced4\"/>"
               "<path d=\"M5.4 5.4l5.2 5.2M10.6 5.4l-5.2 5.2\" stroke=\"#ffffff\" stroke-width=\"1.7\" "
               "stroke-linecap=\"round\"/>");

  // Kind icons.
  kindIcon("icn_all", "<rect x=\"3\" y=\"3\" width=\"5.5\" height=\"5.5\" rx=\"1.2\"/><rect x=\"11.5\" y=\"3\" "
                      "width=\"5.5\" height=\"5.5\" rx=\"1.2\"/><rect x=\"3\" y=\"11.5\" width=\"5.5\" height=\"5.5\" "
                      "rx=\"1.2\"/><rect x=\"11.5\" y=\"11.5\" width=\"5.5\" height=\"5.5\" rx=\"1.2\"/>");
  kindIcon("icn_folder", "<path d=\"M2.5 5.5a1.5 1.5 0 0 1 1.5-1.5h4l1.8 2H16a1.5 1.5 0 0 1 1.5 1.5v7.5A1.5 1.5 0 "
                         "0 1 16 16.5H4a1.5 1.5 0 0 1-1.5-1.5z\"/>");
  kindIcon("icn_photo", "<rect x=\"2.5\" y=\"4\" width=\"15\" height=\"12\" rx=\"2\"/><circle cx=\"7.2\" cy=\"8.3\" "
                        "r=\"1.5\"/><path d=\"M3 14.5l4.2-3.8 3 2.6 2.6-2.2 4.2 3.6\"/>");
  kindIcon("icn_media", "<rect x=\"2.5\" y=\"4\" width=\"15\" height=\"12\" rx=\"2\"/><path d=\"M8.3 7.3v5.4l4.5-2.7z\"/>");
  kindIcon("icn_text", "<path d=\"M5 2.5h6.5l3.5 3.5v10a1.5 1.5 0 0 1-1.5 1.5h-8.5A1.5 1.5 0 0 1 3.5 16V4A1.5 1.5 "
                       "0 0 1 5 2.5z\"/><path d=\"M11.5 2.5V6H15M6.5 10h7M6.5 13h5\"/>");
  // Same page outline as icn_text, so change both together. The dots have radius 0.6, less than
  // half the 1.6 stroke, so they come out solid although the group has no fill.
  kindIcon("icn_other", "<path d=\"M5 2.5h6.5l3.5 3.5v10a1.5 1.5 0 0 1-1.5 1.5h-8.5A1.5 1.5 0 0 1 3.5 16V4A1.5 1.5 "
                        "0 0 1 5 2.5z\"/><path d=\"M11.5 2.5V6H15\"/><circle cx=\"7\" cy=\"12\" r=\".6\"/><circle "
                        "cx=\"9.5\" cy=\"12\" r=\".6\"/><circle cx=\"12\" cy=\"12\" r=\".6\"/>");

  // Small control glyphs other screens load by their platform names.
  const QString grey = "#6b7580";
  // The same disc and cross as close.svg, in a darker grey.
  templateIcon("NSStopProgressFreestandingTemplate.svg", 16,
               "<circle cx=\"8\" cy=\"8\" r=\"7.5\" fill=\"" + grey +
                   "\"/><path d=\"M5.4 5.4l5.2 5.2M10.6 5.4l-5.2 5.2\" stroke=\"#ffffff\" stroke-width=\"1.7\" "
                   "stroke-linecap=\"round\"/>");
  templateIcon("NSStopProgressTemplate.svg", 16,
               "<path d=\"M4 4l8 8M12 4l-8 8\" stroke=\"" + grey + "\" stroke-width=\"1.8\" stroke-linecap=\"round\"/>");
  templateIcon("NSQuickLookTemplate.svg", 20,
               "<path d=\"M1.8 10S5 4.5 10 4.5 18.2 10 18.2 10 15 15.5 10 15.5 1.8 10 1.8 10z\" fill=\"none\" "
               "stroke=\"" + grey + "\" stroke-width=\"1.6\" stroke-linejoin=\"round\"/><circle cx=\"10\" cy=\"10\" "
               "r=\"2.8\" fill=\"" + grey + "\"/>");
  templateIcon("NSAddTemplate.svg", 16,
               "<path d=\"M8 2.5v11M2.5 8h11\" stroke=\"" + grey + "\" stroke-width=\"1.9\" stroke-linecap=\"round\"/>");
  templateIcon("NSGoLeftTemplate.svg", 16,
               "<path d=\"M10.5 2.5L5 8l5.5 5.5\" fill=\"none\" stroke=\"" + grey +
                   "\" stroke-width=\"1.9\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>");

  // The application icon: two overlapping documents, the front one being swept
  // away, on a rounded blue tile.
  write("twinsweep.svg", svgOpen(256, 256) + R"SVG(<defs>
<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#4fa8ec"/><stop offset="1" stop-color="#2468b8"/></linearGradient>
<linearGradient id="paper" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#e4eef8"/></linearGradient>
</defs>
<rect x="16" y="16" width="224" height="224" rx="52" fill="url(#tile)"/>
<rect x="16.5" y="16.5" width="223" height="223" rx="51.5" fill="none" stroke="#ffffff" stroke-opacity="0.25"/>
<g transform="rotate(-8 110 132)">
<path d="M66 62h62l28 28v92a10 10 0 0 1-10 10H66a10 10 0 0 1-10-10V72a10 10 0 0 1 10-10z" fill="url(#paper)" opacity="0.75"/>
</g>
<path d="M106 70h62l30 30v94a10 10 0 0 1-10 10h-82a10 10 0 0 1-10-10V80a10 10 0 0 1 10-10z" fill="url(#paper)"/>
<path d="M168 70v20a10 10 0 0 0 10 10h20" fill="#cfe0f1"/>
<path d="M116 122h50M116 142h58M116 162h40" stroke="#9fbddb" stroke-width="8" stroke-linecap="round"/>
<circle cx="182" cy="184" r="30" fill="#34c38f" stroke="#ffffff" stroke-width="6"/>
<path d="M168 184l10 10 18-20" fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>
)SVG" + "</svg>\n");
  // Reached only when write() could open each SVG, since its first failure exits with 1.
  return 0;
}
