// Finding one's way in a dump (docs/scripted-runs.md).
export function findNode(node, name) {
  if (!node) return null;
  if (node.name === name) return node;
  for (const child of node.children ?? []) {
    const found = findNode(child, name);
    if (found) return found;
  }
  return null;
}

// "X Y" of a node's position, for a script line.
export function at(node) {
  return `${node.position[0]} ${node.position[1]}`;
}
