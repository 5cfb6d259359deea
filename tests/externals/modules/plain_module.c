/* A shared object that is no external: it exports neither entry point. */
int PlainModuleAnswer(void) { return 42; }
