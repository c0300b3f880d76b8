// The entry point of a link check (pelora_link_check in Pelora.cmake): the
// program exists to be linked, so it does nothing.
int main() { return 0; }
