// Fixed names and the twelve start-up texts, addressed by index.
#pragma once

#include <array>
#include <string>

namespace GameClient {

class GameConstants {
public:
    static inline const std::string GameModeKey = "GameMode";
    static inline const std::string GameModeDev = "dev";
    static inline const std::string DitchIDKey = "DitchID";
    // Placeholders follow the composite-format rule; "{0:N2}" is a number with group
    // separators and two decimals.
    static inline const std::array<std::string, 12> LoadingWords = {
        "게임 다운로드중",
        "서버정보 확인중",
        "알림",
        "서버 연결에 실패하였습니다. 다시 연결해 주세요",
        "최신버전 업데이트중",
        "최신 데이터 리스트 업데이트중",
        "데이터 업데이트중 {0:N2}M/{1:N2}M",
        "데이터 초기화중, 잠시 기다려주세요",
        "데이터 분석중",
        "다운로드에{0:N2}M가 필요하며 현재 WIFI 접속 상태가 아닙니다. 계속 다운로드 하시겠습니까?",
        "게임에 접속중입니다. 잠시 기다려주세요",
        "잠시후...",
    };
};

}  // namespace GameClient
