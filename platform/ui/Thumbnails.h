#pragma once
// Small thumbnails of photos for list rows, decoded off the GUI thread and
// kept in a bounded cache.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <string>

namespace platform::ui {

class ThumbnailCache : public QObject {
  Q_OBJECT
 public:
  static ThumbnailCache& shared();
  ~ThumbnailCache() override;

  // Whether the item is a photo by its name (only those get thumbnails).
  static bool isPhotoName(const std::string& path);
  // The thumbnail fitting size x size pixels; null while it is being made
  // (thumbnailReady follows) or when the file has none.
  QImage thumbnail(const std::string& path, int size);

  static constexpr int kMaxEntries = 4000;

 signals:
  void thumbnailReady();

 private:
  ThumbnailCache();
  QThreadPool pool_;
  QHash<QString, QImage> done_;
  QSet<QString> pending_;
};

}  // namespace platform::ui
