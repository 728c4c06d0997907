#pragma once
// The placement of the branches after the torso: the links outside the torso are drawn outward
// one at a time, each new node at the far end of its link, and the picture is repainted after
// every link so that the user watches the network grow and can pause it. It runs on the GUI
// thread; every repaint lets pending window messages run, which is how Pause is heard.
class TNetworkLayout;

class TDrawEdges {
public:
    explicit TDrawEdges(TNetworkLayout& layout) : layout_(layout) {}

    // Places branches walk by walk until every placed node is handled or a pause was asked
    // for between two walks. On completion sets LayoutComplete and performs the Pause action.
    void DrawBranches();

private:
    TNetworkLayout& layout_;
};
