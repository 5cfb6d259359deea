// The one implementation of what the object model asks of stacks and cards.
#include "objects/stack_object_services.h"

ZVWired<ZVObjectStackHost> ZVTheObjectStackHost("the object stack host");
