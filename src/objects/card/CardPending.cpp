// Operations of the object card, not built yet, called by their names; each does nothing until the card replaces it.
#include "Mainunit.h"
