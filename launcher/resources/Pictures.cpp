#include "resources/Pictures.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE names a symbol of the global namespace, so it is used outside any namespace.
static bool registerPictures() {
    Q_INIT_RESOURCE(resources);
    return true;
}

void initPictures() {
    static const bool registered = registerPictures();
    (void)registered;
}
