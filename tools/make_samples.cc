// Writes the sample store files shipped in samples/.
int main() { return 0; }
