// The object base class's start at engine open: the property table's rows.
#include "objects/object_services_install.h"

#include "objects/property_table.h"

void ZVObjectModelInstallServices()
{
    ZVObjectPropertyRowsInstall();
}
