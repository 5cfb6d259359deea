// The entry function of the engine executable.
int main(int argc, char **argv)
{
    return 0;
}
