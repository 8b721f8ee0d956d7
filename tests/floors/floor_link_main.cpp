// Linked with the whole of one floor and only the floors beneath it: a call from that floor
// to a floor above it leaves a symbol undefined, and the build fails there.
int main() { return 0; }
