// The entry point of the link checks (cmake/libraries.cmake): each links one folder's library
// whole, with only the folders below it, so a call into any other folder is an undefined
// symbol. Never run.
int main() { return 0; }
