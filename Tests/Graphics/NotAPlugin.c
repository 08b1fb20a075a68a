/* Gives a C file one trivial function that returns zero. */
int palvo_not_a_plugin(void) { return 0; }
