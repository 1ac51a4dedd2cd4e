#!/usr/bin/env bash
# Installs a git pre-commit hook that runs scripts/check-style.sh on the staged files.
set -euo pipefail
cd "$(dirname "$0")/.."
hook="$(git rev-parse --git-path hooks)/pre-commit"
cat >"$hook" <<'HOOK'
#!/usr/bin/env bash
exec "$(git rev-parse --show-toplevel)/scripts/check-style.sh" --staged
HOOK
chmod +x "$hook"
echo "Installed $hook: each commit checks the layout of its C++ files and lints its QML."
