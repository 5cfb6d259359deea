// What a print job needs of cards and stacks, filled in for the printer: the default stack's
// name as the job's title, each card's rectangle, going to a card and back, the next (marked)
// card of a stack, and a card drawn into a page's context.
#pragma once

void ZVStackPrintServicesInstall();
