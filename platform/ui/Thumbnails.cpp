#include "platform/ui/Thumbnails.h"

#include <QFile>
#include <QImageReader>
#include <QCoreApplication>
#include <QMetaObject>

#include "platform/Paths.h"
#include "platform/TypeClassifier.h"

namespace platform::ui {

ThumbnailCache& ThumbnailCache::shared() {
  static ThumbnailCache* cache = new ThumbnailCache;
  return *cache;
}

ThumbnailCache::ThumbnailCache() {
  // Two decoders at most: rows scrolled past must not keep the disk busy.
  pool_.setMaxThreadCount(2);
  // Nothing is decoded while the application goes away.
  if (qApp)
    connect(qApp, &QObject::destroyed, this, [this] {
      pool_.clear();
      pool_.waitForDone();
    }, Qt::DirectConnection);
}

ThumbnailCache::~ThumbnailCache() { pool_.waitForDone(); }

bool ThumbnailCache::isPhotoName(const std::string& path) {
  return platform::classifyExtension(platform::asciiLower(platform::pathExtension(path))).image;
}

QImage ThumbnailCache::thumbnail(const std::string& path, int size) {
  const QString key = QString::number(size) + QLatin1Char(':') + QString::fromStdString(path);
  if (auto it = done_.constFind(key); it != done_.constEnd()) return *it;
  if (pending_.contains(key)) return {};
  pending_.insert(key);
  // The cache lives as long as the process, so it can receive the result.
  ThumbnailCache* self = this;
  pool_.start([self, key, path, size] {
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)));
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid()) reader.setScaledSize(natural.scaled(size, size, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > size || image.height() > size))
      image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QMetaObject::invokeMethod(self, [self, key, image] {
      self->pending_.remove(key);
      if (self->done_.size() >= kMaxEntries) self->done_.clear();
      // A failed decode is remembered as a null image: it is not tried again.
      self->done_.insert(key, image);
      if (!image.isNull()) emit self->thumbnailReady();
    });
  });
  return {};
}

}  // namespace platform::ui
