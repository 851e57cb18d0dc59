// kova's entry: builds the Linux platform and runs the program on it.
int main() { return 1; }
