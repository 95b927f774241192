#pragma once
// A team member without an entity behind it: a matrix, a facing, its own
// settings, whether a player steers it and what it answers when asked if it
// moved. It stands for its entity by its own address (never dereferenced).
#include "game/AI/TeamData.h"
#include "game/Messages/GameMessages.h"
#include "qv/math/Matrix.h"

struct TestTeamMember : TeamMember {
    Matrix m = Matrix::identity;
    QVVector3 facing = QVVector3(0.0f, 0.0f, -1.0f);
    TeamMemberSettings settings;
    bool player = false;
    bool moved = false;
    TeamData data;

    TestTeamMember() { pTeamData = &data; }
    explicit TestTeamMember(const QVVector3& at) : TestTeamMember() { m.SetTranslation(at); }
    virtual ~TestTeamMember() = default;

    GameEntity* TeamEntity() override { return reinterpret_cast<GameEntity*>(this); }
    const Matrix* TeamMatrix() const override { return &m; }
    QVVector3 GetFacing() const override { return facing; }
    TeamMemberSettings TeamSettings() const override { return settings; }
    bool IsTeamPlayer() override { return player; }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_HasMoved) static_cast<MsgHasMoved*>(msg)->m_bMoved = moved;
    }
    void At(const QVVector3& at) { m.SetTranslation(at); }
};
