#include "ui/qt/QtButtonBitmap.h"

#include <QAbstractButton>
#include <QPixmap>
#include <map>

#include "pictures/RasterImage.h"
#include "pictures/qt/QtRasterImage.h"
#include "ui/ButtonBitmap.h"

namespace wirbelix {

QImage ButtonImage(const RasterImage& picture) { return ToQImage(picture, kButtonMaskColour); }

QIcon ButtonBitmapIcon(int bitmapId) {
    // Images, not pixmaps, are kept: they may outlive the application object at exit.
    struct Images {
        QImage normal, disabled;
    };
    static std::map<int, Images> cache;
    auto it = cache.find(bitmapId);
    if (it == cache.end()) {
        RasterImage picture;
        if (!picture.LoadBitmapResource(bitmapId)) return {};
        RasterImage greyed;
        MakeGreyedCopy(picture, greyed);
        it = cache.emplace(bitmapId, Images{ButtonImage(picture), ButtonImage(greyed)}).first;
    }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(it->second.normal), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(it->second.disabled), QIcon::Disabled);
    return icon;
}

bool SetButtonBitmap(QAbstractButton* button, int bitmapId) {
    const QIcon icon = ButtonBitmapIcon(bitmapId);
    if (button == nullptr || icon.isNull()) return false;
    button->setIcon(icon);
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty()) button->setIconSize(sizes.front());
    return true;
}

void ReleaseButtonBitmap(QAbstractButton* button) {
    if (button != nullptr) button->setIcon(QIcon());
}

}  // namespace wirbelix
