// The syntax layer's three factories, installed into the script core's table
// (script/syntax_services.h), through which ZVNewStatement, ZVNewFunction and ZVNewOperator
// reach them.
#pragma once

void ZVSyntaxInstallFactories();
