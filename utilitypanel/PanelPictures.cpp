#include "utilitypanel/PanelPictures.h"

#include "shared/FacePicture.h"

#include <QString>

// The pictures of a static library stay hidden until registered. The macro declares a function of
// the global namespace, so this must not move into a namespace.
static QPixmap PanelResource(const QString& name)
{
    Q_INIT_RESOURCE(panel);
    return QPixmap(QStringLiteral(":/bitmaps/") + name);
}

QPixmap ProductPicture()
{
    return PanelResource(QStringLiteral("PanelProduct.bmp"));
}

QPixmap SidePicture(bool restore)
{
    return PanelResource(restore ? QStringLiteral("SideRestore.bmp") : QStringLiteral("SideBackup.bmp"));
}

QPixmap StarterPicture(int index)
{
    if (index < 0 || index > 4)
        return {};
    return SeeThroughFace(PanelResource(QStringLiteral("Starter%1.bmp").arg(index)));
}
