// The entry point of a link check (cmake/PennyloftHelpers.cmake): the program is only linked, never
// run. Linking it resolves every symbol of one library's objects against what that library may use.
int main()
{
    return 0;
}
