// The level measuring program, started hidden by sonabel while a recording runs.
int main() { return 0; }
