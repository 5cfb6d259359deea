// The one implementation of the factories the parsers ask (the syntax layer's), wired by the
// engine.
#include "script/syntax_services.h"

ZVWired<ZVSyntaxFactory> ZVTheSyntaxFactory("the syntax factory");
